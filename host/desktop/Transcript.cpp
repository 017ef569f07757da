/*
 * Hands each line to the sink before storing moves it away.
 */
#include "host/desktop/Transcript.h"

namespace quen {

void Transcript::add(std::string line) {
    if (sink_) sink_(line);
    lines_.push_back(std::move(line));
}

}  // namespace quen
