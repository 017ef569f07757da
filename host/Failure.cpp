/*
 * Throws the message as a Failure, so control never returns to the caller.
 */
#include "host/Failure.h"

namespace quen {

void fail(const std::string& message) {
    throw Failure(message);
}

}  // namespace quen
