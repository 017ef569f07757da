#pragma once
// What a desktop tells whoever runs it of the events an operator cares for: a record lock
// refused, a store that failed, a failure that nothing caught, a form reopened with its
// changed design. The person sees them as ever; this is the word to the log and the counts.
#include <string>

namespace quen {

struct DesktopNotice {
    enum class Kind { LockRefused, StoreFailed, Failure, DesignReloaded };
    Kind kind;
    std::string text;  // what happened, in the words the transcript has for it
};

}  // namespace quen
