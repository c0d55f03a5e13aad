// SPDX-License-Identifier: MIT
#include "cursor_file.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace plexaroute {
namespace {

// The file starts with a directory header (reserved, type, count: three 16-bit words) and then one
// 16-byte entry per image; in a cursor (type 2) the entry's words at offsets 4 and 6 are the hot spot.
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;
constexpr quint16 kCursorType = 2;

std::optional<QPoint> readHotSpot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(kHeaderSize + kEntrySize);
    if (head.size() < kHeaderSize + kEntrySize)
        return std::nullopt;
    const auto word = [&head](int offset) { return qFromLittleEndian<quint16>(head.constData() + offset); };
    if (word(2) != kCursorType)
        return std::nullopt;
    return QPoint(word(kHeaderSize + 4), word(kHeaderSize + 6));
}

} // namespace

std::optional<QCursor> LoadCursorFile(const QString& path)
{
    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const QPoint hotSpot = readHotSpot(path).value_or(image.rect().center());
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

} // namespace plexaroute
