#pragma once
// Live objects and server locks of this library, for DllCanUnloadNow.
namespace orvo {
void ObjectCreated();
void ObjectDestroyed();
void ServerLock(bool lock);
bool CanUnload();
}  // namespace orvo
