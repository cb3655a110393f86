#pragma once
// The desktop's share sheet, drawn as a modal layer of the overlay: a preview of the picture,
// the text, "Copy text" (to the system clipboard), "Open picture" (in the image viewer) and a
// close button.
#include "engine/core/Core.h"
#include "engine/services/ShareSheet.h"

namespace scenes {

// Makes the desktop share sheet show itself through ShowShareSheet.
void InstallShareSheet();

// Opens the sheet for a request, in place of one already open.
engine::GameObject& ShowShareSheet(const engine::ShareRequest& request);

inline constexpr const char* kShareSheetLayer = "ShareSheet";

}  // namespace scenes
