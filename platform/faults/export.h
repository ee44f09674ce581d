#pragma once
// ORVO_FAULTS_API marks what platform_faults offers the layers above it; the library is built
// with hidden visibility, so everything else stays inside it.
#define ORVO_FAULTS_API __attribute__((visibility("default")))
