#pragma once

#include <utility>

namespace kestrove {

// Stores `value` in `field` and announces the change through `changed` when it differs.
template <class Owner, class Field, class Value>
void assign(Owner* owner, Field& field, Value&& value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = std::forward<Value>(value);
    (owner->*changed)();
}

// Stores `value` and announces it whatever it was: for records whose equality leaves fields out.
template <class Owner, class Field, class Value>
void replace(Owner* owner, Field& field, Value&& value, void (Owner::*changed)())
{
    field = std::forward<Value>(value);
    (owner->*changed)();
}

} // namespace kestrove
