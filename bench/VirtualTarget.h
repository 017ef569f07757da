#pragma once
// The object of the virtual-call reference. Its class is defined in another translation
// unit than the benchmark's loop, so the compiler can neither see the override nor inline it.
namespace quen::bench {

struct VirtualTarget {
    virtual ~VirtualTarget() = default;
    virtual int m(int x) = 0;
};

VirtualTarget& virtualTarget();

}  // namespace quen::bench
