#pragma once
// The marker of the sample update files that kj65-make-samples writes for the virtual module.
// Every sample file ends with a 32-byte trailer: the 16-byte tag "KJ65-SIM-SAMPLE!" and a
// 16-byte version text (ASCII, padded with NUL bytes). A host refuses to send a file that carries
// the tag to any module but the virtual one; the virtual module reads the version text of the
// images it activates. Header only, so that the host side needs no more than QtCore to check a
// file.

#include <QByteArray>

namespace kj65 {

namespace sample_marker {
inline constexpr char kTag[] = "KJ65-SIM-SAMPLE!";
inline constexpr int kTagSize = 16;
inline constexpr int kVersionSize = 16;
// The trailer takes the last kTrailerSize bytes of a file: the tag first, then the version.
inline constexpr int kTrailerSize = kTagSize + kVersionSize;
static_assert(sizeof(kTag) == kTagSize + 1, "the tag is 16 characters");

inline QByteArray Tag() { return QByteArray(kTag, kTagSize); }

// The trailer for a version text (cut to 16 characters).
inline QByteArray Trailer(const QByteArray& version)
{
    return Tag() + version.left(kVersionSize).leftJustified(kVersionSize, '\0');
}

// The version text of bytes that end with a trailer; a null array when they carry none.
inline QByteArray Version(const QByteArray& bytes)
{
    if (bytes.size() < kTrailerSize || bytes.right(kTrailerSize).left(kTagSize) != Tag())
        return {};
    QByteArray version = bytes.right(kVersionSize);
    const qsizetype nul = version.indexOf('\0');
    return nul < 0 ? version : version.left(nul);
}

// The virtual module names itself: a host may send kIdentifyLine (a command line, over either
// transport) and treat the module as the virtual one when the reply contains kIdentity.
inline constexpr char kIdentifyLine[] = "SIM?";
inline constexpr char kIdentity[] = "KJ65-SIM";
}  // namespace sample_marker

// True when a reply to sample_marker::kIdentifyLine comes from the virtual module.
inline bool IsVirtualModuleReply(const QByteArray& reply) { return reply.contains(sample_marker::kIdentity); }

// True when the file's bytes end with the sample trailer: the file was made for the virtual
// module and must never be sent to a real one.
inline bool IsSampleUpdateFile(const QByteArray& file)
{
    return file.size() >= sample_marker::kTrailerSize &&
           file.right(sample_marker::kTrailerSize).left(sample_marker::kTagSize) == sample_marker::Tag();
}

}  // namespace kj65
