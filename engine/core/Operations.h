#pragma once
// Operations by name. Scheduled calls, routines started by name, and buttons or toggles wired
// by name find a component's operation in a table of its type; a name the table lacks is a log
// line at the call, never a crash. The game wires its own buttons to member functions, which
// need no table entry.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Component;
class Routine;

// The argument a caller passes with a named operation (buttons may pass one, toggles a bool).
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;

enum class OpKind { Plain, WithBool, WithInt, WithFloat, WithText, Routine };

struct Operation {
    OpKind kind = OpKind::Plain;
    std::function<void(Component&, const OpArg&)> call;  // every kind but Routine
    std::function<Routine(Component&)> routine;           // Routine only
};

class OperationTable {
public:
    template <class T>
    static OperationTable For() {
        return OperationTable{};
    }

    template <class T>
    OperationTable& Add(std::string name, void (T::*fn)()) {
        return Put(std::move(name), {OpKind::Plain, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }, {}});
    }
    template <class T>
    OperationTable& Add(std::string name, void (T::*fn)(bool)) {
        return Put(std::move(name), {OpKind::WithBool, [fn](Component& c, const OpArg& a) {
                                         (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) && std::get<bool>(a));
                                     }, {}});
    }
    template <class T>
    OperationTable& Add(std::string name, void (T::*fn)(int)) {
        return Put(std::move(name), {OpKind::WithInt, [fn](Component& c, const OpArg& a) {
                                         (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                                     }, {}});
    }
    template <class T>
    OperationTable& Add(std::string name, void (T::*fn)(float)) {
        return Put(std::move(name), {OpKind::WithFloat, [fn](Component& c, const OpArg& a) {
                                         (static_cast<T&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
                                     }, {}});
    }
    template <class T>
    OperationTable& Add(std::string name, void (T::*fn)(const std::string&)) {
        return Put(std::move(name), {OpKind::WithText, [fn](Component& c, const OpArg& a) {
                                         static const std::string empty;
                                         (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : empty);
                                     }, {}});
    }
    template <class T>
    OperationTable& AddRoutine(std::string name, Routine (T::*fn)());

    // Takes over every entry of a base type's table that this table does not name itself.
    OperationTable& Inherit(const OperationTable& base);

    const Operation* Find(std::string_view name) const;
    // The stored key, which lives as long as the table (tables are static).
    const std::string* Key(std::string_view name) const;
    const std::vector<std::pair<std::string, Operation>>& Entries() const { return entries_; }

private:
    OperationTable& Put(std::string name, Operation op);
    std::vector<std::pair<std::string, Operation>> entries_;
};

}  // namespace engine
