#pragma once
// Test support: making named platform operations fail, for tests and the script container.
#include "faults/fault.h"

namespace faults {

// From now on the operation fails, until cleared.
void Inject(Fault fault);
void Clear(Fault fault);
void ClearAll();

// Arms a fault for one scope: a test that ends early leaves nothing armed.
class ScopedFault {
public:
    explicit ScopedFault(Fault fault) : fault_(fault) { Inject(fault); }
    ~ScopedFault() { Clear(fault_); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;

private:
    Fault fault_;
};

}  // namespace faults
