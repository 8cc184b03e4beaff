#pragma once

namespace host {

struct ClassInfo;

/// The registered description of component class T (see class_registry.h).
template <class T> const ClassInfo& classOf();

} // namespace host
