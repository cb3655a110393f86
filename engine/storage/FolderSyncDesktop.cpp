/*
 * Desktop build's sync request: an empty body, so callers need no platform check.
 */
#include "engine/storage/FolderSync.h"

namespace engine {

void FolderSync::Request() {}

}  // namespace engine
