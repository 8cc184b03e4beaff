/*
 * Adds fields and operations to a class description, where a name added again overrides the
 * inherited entry.
 */
#include "host/meta/class_builder.h"

#include <vector>

namespace host {

namespace {

/// In place, so that the base class's order stays.
template <class Info> void replaceOrAppend(std::vector<Info>& list, Info item) {
    for (Info& existing : list)
        if (existing.name == item.name) {
            // The entry is overwritten whole, so nothing of the base's, such as an afterWrite
            // hook, carries over.
            existing = std::move(item);
            return;
        }
    list.push_back(std::move(item));
}

} // namespace

ClassBuilder& ClassBuilder::add(FieldInfo field) {
    replaceOrAppend(info_.fields, std::move(field));
    return *this;
}

ClassBuilder& ClassBuilder::add(OperationInfo op) {
    replaceOrAppend(info_.operations, std::move(op));
    return *this;
}

} // namespace host
