#pragma once
// Reads a picture file once into an image: every format Qt's image readers know, recognised by the
// file's content (never its name), and Windows metafiles, which Qt cannot read, through an external
// converter to SVG that is then drawn at about 300 dpi. The design window, the picture commands, job
// loading and the print run all load through here, so a picture is decoded once and drawn from memory.
#include <QImage>
#include <QString>

namespace render {

struct PictureLoad {
    QImage image;   // null on failure
    QString reason; // why it failed, for the user
    bool ok() const { return !image.isNull(); }
};

// The converters and their time limit; tests point them elsewhere.
struct MetafileConverters {
    QString wmf = QStringLiteral("wmf2svg");
    QString emf = QStringLiteral("emf2svg-conv");
    int timeoutMs = 10000;
};
MetafileConverters& metafileConverters();

enum class PictureKind { Unknown, Wmf, Emf, QtImage };
// What the first bytes of a file say it is.
PictureKind pictureKind(const QByteArray& head);

PictureLoad LoadPicture(const QString& path);

// The drawing a metafile converter wrote (an SVG file) as an image of about 300 dpi, at most 4096 pixels
// on its longer side.
PictureLoad pictureFromSvg(const QString& svgFile);

// The error number of an unreadable picture.
constexpr int InvalidPictureError = 481;

} // namespace render
