/*
 * Hands out one shared object, built on first use, whose override adds 1.
 */
#include "bench/VirtualTarget.h"

namespace quen::bench {

namespace {

struct Incrementer : VirtualTarget {
    int m(int x) override { return x + 1; }
};

}  // namespace

VirtualTarget& virtualTarget() {
    static Incrementer target;
    return target;
}

}  // namespace quen::bench
