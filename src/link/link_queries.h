#pragma once
// What the link's own exchanges share: the module's name marker, the short time-outs and the
// query text.

#include "link/link_types.h"

#include <QString>

namespace kj65::link_queries {

inline const QString kModuleMarker = QStringLiteral("KJ6");
inline constexpr int kShortTimeout = 100;
inline constexpr int kReplyTimeout = 200;

inline QString QueryText(ParamNumber n) { return QString::number(n) + QLatin1Char('?'); }

}  // namespace kj65::link_queries
