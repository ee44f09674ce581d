#include "control/server/object_count.h"

namespace orvo {

namespace {
// Everything runs on the host's one user-interface thread.
long liveObjects = 0;
long serverLocks = 0;
}  // namespace

void ObjectCreated() { ++liveObjects; }
void ObjectDestroyed() { --liveObjects; }
void ServerLock(bool lock) { serverLocks += lock ? 1 : -1; }
bool CanUnload() { return liveObjects == 0 && serverLocks == 0; }

}  // namespace orvo
