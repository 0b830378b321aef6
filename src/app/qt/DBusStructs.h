#pragma once
// Structures as D-Bus carries them, field after field, for the StatusNotifier item and the menu
// exported beside it.

#include <QDBusArgument>

namespace sni {

// A structure's fields, in order.
template <typename... Fields>
QDBusArgument& Write(QDBusArgument& out, const Fields&... fields) {
  out.beginStructure();
  (out << ... << fields);
  out.endStructure();
  return out;
}

template <typename... Fields>
const QDBusArgument& Read(const QDBusArgument& in, Fields&... fields) {
  in.beginStructure();
  (in >> ... >> fields);
  in.endStructure();
  return in;
}

}  // namespace sni
