#pragma once
// Window positions kept in the settings: each window names its keys (a window without a width
// key keeps its designed width). A value that is missing or not a usable number is skipped and
// the window keeps its designed default.

#include <QRect>
#include <QString>

class QSettings;

namespace kj65 {

struct t_GeometryKeys {
    QString top;
    QString left;
    QString height;  // empty: the height is not kept
    QString width;   // empty: the width is not kept
};

// designed with the stored values applied.
QRect RestoredGeometry(const QSettings& settings, const t_GeometryKeys& keys, const QRect& designed);
void SaveGeometry(QSettings& settings, const t_GeometryKeys& keys, const QRect& geometry);

}  // namespace kj65
