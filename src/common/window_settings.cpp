/*
 * Reads and writes a window's rectangle under caller-named settings keys. RestoredGeometry starts
 * from the designed rectangle and applies only the stored values that are present, read as
 * integers, and (for sizes) positive. SaveGeometry always writes top and left, and writes height
 * and width only when their keys are non-empty.
 */
#include "common/window_settings.h"

#include <QSettings>

#include <optional>

namespace kj65 {

namespace {

// Nothing for an empty key, an absent key, or a value that does not convert to an int, so the
// caller keeps its default.
std::optional<int> StoredInt(const QSettings& settings, const QString& key)
{
    if (key.isEmpty() || !settings.contains(key))
        return std::nullopt;
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QRect RestoredGeometry(const QSettings& settings, const t_GeometryKeys& keys, const QRect& designed)
{
    QRect g = designed;
    // Position comes first with moveTop/moveLeft, which keep the designed size; the size setters
    // that follow keep the new top-left corner.
    if (const auto top = StoredInt(settings, keys.top))
        g.moveTop(*top);
    if (const auto left = StoredInt(settings, keys.left))
        g.moveLeft(*left);
    // A size of zero or less would leave a window nobody can see.
    if (const auto height = StoredInt(settings, keys.height); height && *height > 0)
        g.setHeight(*height);
    if (const auto width = StoredInt(settings, keys.width); width && *width > 0)
        g.setWidth(*width);
    return g;
}

void SaveGeometry(QSettings& settings, const t_GeometryKeys& keys, const QRect& geometry)
{
    // Top and left are written even if their keys are empty; only the size keys are checked.
    settings.setValue(keys.top, geometry.top());
    settings.setValue(keys.left, geometry.left());
    if (!keys.height.isEmpty())
        settings.setValue(keys.height, geometry.height());
    if (!keys.width.isEmpty())
        settings.setValue(keys.width, geometry.width());
}

}  // namespace kj65
