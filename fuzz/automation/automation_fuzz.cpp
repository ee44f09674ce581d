// Stateful fuzzing of the viewer's automation interface: each input is a sequence of host
// steps on a viewer and its companion (see host_session.h).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "host_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvo::fuzz::PrepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    orvo::fuzz::HostSession session(input);
    session.Run();
    return 0;
}
