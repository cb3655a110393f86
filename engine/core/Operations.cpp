/*
 * Looks operations up by exact name, front to back through one list in which each name appears
 * once. Put overwrites and Inherit skips a name already held, so a type's own entry wins whichever
 * is called first.
 */
#include "engine/core/Operations.h"

#include "engine/core/Routine.h"

namespace engine {

OperationTable& OperationTable::Put(std::string name, Operation op) {
    for (auto& [n, o] : entries_)
        if (n == name) {
            o = std::move(op);
            return *this;
        }
    entries_.emplace_back(std::move(name), std::move(op));
    return *this;
}

OperationTable& OperationTable::Inherit(const OperationTable& base) {
    for (auto& [n, o] : base.entries_)
        if (!Find(n)) entries_.emplace_back(n, o);
    return *this;
}

// The returned pointer stays valid until the list grows.
const Operation* OperationTable::Find(std::string_view name) const {
    for (auto& [n, o] : entries_)
        if (n == name) return &o;
    return nullptr;
}

const std::string* OperationTable::Key(std::string_view name) const {
    for (auto& [n, o] : entries_)
        if (n == name) return &n;
    return nullptr;
}

}  // namespace engine
