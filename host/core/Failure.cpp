/*
 * Throws a Failure carrying the message and, when given, its code.
 */
#include "host/core/Failure.h"

namespace quen {

void fail(const std::string& message) {
    throw Failure(message);
}

void fail(int code, const std::string& message) {
    throw Failure(message, code);
}

}  // namespace quen
