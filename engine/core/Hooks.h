#pragma once
// Inside the engine only: how the engine runs a component's hook. A throwing hook is logged and
// the caller goes on, so nothing of the game's code can stop the loop or leave a walk over
// objects half done.
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine::detail {

template <class Fn>
void Guarded(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(c.TypeName() + "." + hook + " on '" + c.Name() + "' failed: " + e.what());
    } catch (...) {
        Log::Error(c.TypeName() + "." + hook + " on '" + c.Name() + "' failed");
    }
}

}  // namespace engine::detail
