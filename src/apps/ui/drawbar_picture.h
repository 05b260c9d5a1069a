#pragma once
// The tools' picture: a row of organ drawbars, drawn at any size (about box, window icon).

#include <QPixmap>

namespace kj65 {

QPixmap DrawbarPicture(int size);

}  // namespace kj65
