#include "host/meta/class_builder.h"

namespace host {

ClassBuilder& ClassBuilder::add(FieldInfo field) {
    for (FieldInfo& existing : info_.fields)
        if (existing.name == field.name) {
            existing = std::move(field);
            return *this;
        }
    info_.fields.push_back(std::move(field));
    return *this;
}

ClassBuilder& ClassBuilder::add(OperationInfo op) {
    for (OperationInfo& existing : info_.operations)
        if (existing.name == op.name) {
            existing = std::move(op);
            return *this;
        }
    info_.operations.push_back(std::move(op));
    return *this;
}

} // namespace host
