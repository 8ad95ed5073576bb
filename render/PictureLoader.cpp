/*
 * Loads a picture file into memory, choosing the route by its first bytes. LoadPicture sends
 * metafiles to convertMetafile, which runs an external program and hands the resulting SVG to
 * pictureFromSvg; everything else goes to Qt's image readers. Failures come back as a null image
 * with a reason, not as exceptions.
 */
#include "render/PictureLoader.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

namespace render {

namespace {

constexpr int MaxSide = 4096;
constexpr double MetafileDpi = 300.0;
constexpr double SvgPixelsPerInch = 96.0; // an SVG "px" is 1/96 inch

// Both readers trust the caller to have checked that the bytes at this offset exist.
quint16 word(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 dword(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

PictureLoad failure(const QString& reason) { return PictureLoad{QImage(), reason}; }

PictureLoad convertMetafile(const QString& path, PictureKind kind)
{
    const MetafileConverters& conv = metafileConverters();
    const QString program = kind == PictureKind::Wmf ? conv.wmf : conv.emf;
    // A name with a slash is taken as a path as it stands; a bare name is looked up in the program
    // search path.
    const QString exe = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFile::exists(exe))
        return failure(QStringLiteral("the metafile converter %1 is not installed").arg(program));

    QTemporaryDir dir; // removed with everything in it when this ends
    if (!dir.isValid()) return failure(QStringLiteral("no temporary folder for the conversion"));
    const QString svg = dir.filePath(QStringLiteral("picture.svg"));
    QStringList args;
    if (kind == PictureKind::Wmf)
        args << QStringLiteral("--inline") << QStringLiteral("-o") << svg << path;
    else
        args << QStringLiteral("-i") << path << QStringLiteral("-o") << svg;

    QProcess p;
    // Files the converter writes under relative names land in the temporary folder and go with it.
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    // The time limit applies to the start and to the run separately, so a call can last up to
    // about twice timeoutMs.
    if (!p.waitForStarted(conv.timeoutMs))
        return failure(QStringLiteral("the metafile converter %1 could not be started").arg(program));
    if (!p.waitForFinished(conv.timeoutMs)) {
        p.kill();
        // Gives the killed process a second to end before the QProcess object and the folder are
        // destroyed.
        p.waitForFinished(1000);
        return failure(QStringLiteral("the metafile converter did not finish within %1 seconds")
                           .arg(conv.timeoutMs / 1000.0));
    }
    // An exit code of 0 is not enough: the SVG must also be there.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFile::exists(svg))
        return failure(QStringLiteral("the metafile converter refused the file (damaged metafile)"));
    return pictureFromSvg(svg);
}

} // namespace

PictureLoad pictureFromSvg(const QString& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return failure(QStringLiteral("the metafile converter wrote no usable drawing"));
    QSizeF size = renderer.defaultSize();
    // A drawing without a usable default size is measured by its view box.
    if (size.isEmpty()) size = renderer.viewBoxF().size();
    auto usable = [](double side) { return side > 0 && std::isfinite(side); };
    if (!usable(size.width()) || !usable(size.height())) return failure(QStringLiteral("the metafile has no size"));
    const double longer = std::max(size.width(), size.height());
    // The scale is 300 / 96 = 3.125, so 800 by 400 becomes 2500 by 1250. For 2000 by 1000 the
    // longer side would reach 6250, so the scale drops to 2.048 and gives 4096 by 2048.
    double scale = MetafileDpi / SvgPixelsPerInch;
    if (longer * scale > MaxSide) scale = MaxSide / longer;
    // A very thin drawing could round to 0 pixels, which would make a null image, so each side is
    // at least 1.
    const QSize pixels(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return failure(QStringLiteral("not enough memory for the picture"));
    // A new QImage holds undefined pixels, and the SVG need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    return PictureLoad{image, QString()};
}

MetafileConverters& metafileConverters()
{
    // One shared, changeable instance: a change applies to conversions started after it.
    static MetafileConverters converters;
    return converters;
}

PictureKind pictureKind(const QByteArray& head)
{
    if (head.size() >= 4 && dword(head, 0) == 0x9AC6CDD7u) return PictureKind::Wmf; // placeable header
    // The EMF signature sits at bytes 40 to 43, hence the minimum of 44.
    if (head.size() >= 44 && dword(head, 0) == 1 && head.mid(40, 4) == QByteArrayLiteral(" EMF"))
        return PictureKind::Emf;
    // A metafile without the placeable header has no signature, so three fields must agree: type,
    // a header of 9 words (the 18 bytes asked for here) and version.
    if (head.size() >= 18) {
        const quint16 type = word(head, 0), headerWords = word(head, 2), version = word(head, 4);
        if ((type == 1 || type == 2) && headerWords == 9 && (version == 0x0300 || version == 0x0100))
            return PictureKind::Wmf;
    }
    return PictureKind::Unknown;
}

PictureLoad LoadPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(QStringLiteral("the file cannot be opened"));
    // Peeking leaves the read position at the start, where the image reader below needs it.
    const QByteArray head = file.peek(64);
    const PictureKind kind = pictureKind(head);
    if (kind == PictureKind::Wmf || kind == PictureKind::Emf) {
        file.close();
        return convertMetafile(path, kind);
    }
    // Read from the open device with no format given, so the reader goes by the content alone.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (reader.format().isEmpty()) return failure(QStringLiteral("the file is not a picture this program can read"));
    QImage image = reader.read();
    if (image.isNull()) return failure(QStringLiteral("the picture cannot be read (%1)").arg(reader.errorString()));
    return PictureLoad{image, QString()};
}

} // namespace render
