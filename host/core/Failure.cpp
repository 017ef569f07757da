/*
 * Raises the message as a Failure, leaving the caller by exception.
 */
#include "host/core/Failure.h"

namespace quen {

void fail(const std::string& message) {
    throw Failure(message);
}

}  // namespace quen
