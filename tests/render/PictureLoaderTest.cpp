// The picture loader on files the tests write: Qt's raster formats recognised by content, placeable and
// plain WMF and EMF through their converters (metafiles written byte by byte here), and every failure
// with its reason: damaged, mislabelled, converter missing, converter that never ends.
#include "render/PictureLoader.h"

#include "common/MetafileBytes.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using namespace metafilebytes;

// A 1 x 1 green GIF (Qt reads GIF but has no writer for it).
const QByteArray GreenGif = QByteArray::fromHex(
    "4749463839610100010080000000ff000000002c00000000010001000002024401003b");

// GoogleTest builds a new fixture for each test, so each has its own folder and its own copy of
// the converter settings. Those settings are shared by the whole process; TearDown puts them back,
// so a test that sets a false converter or a short time limit does not affect the next.
class PictureLoaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    render::MetafileConverters saved = render::metafileConverters();
    void TearDown() override { render::metafileConverters() = saved; }

    // The file is closed when f goes out of scope, so its bytes are on disk before the caller
    // loads it or runs it as a script.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The format is passed apart from the name, so a file can carry an extension that contradicts
    // its content.
    QString writeImage(const QString& name, const char* format, QColor color)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(color);
        QImageWriter w(dir.filePath(name), format);
        EXPECT_TRUE(w.write(img)) << format << " " << w.errorString().toStdString();
        return dir.filePath(name);
    }
    static QColor centre(const QImage& img) { return img.pixelColor(img.width() / 2, img.height() / 2); }
    // Each channel may differ by up to 11, which leaves room for the losses of JPEG and of drawing
    // a metafile: 244 passes for 255, 243 does not.
    static bool near(QColor a, QColor b) { return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12; }
};

TEST_F(PictureLoaderTest, RasterFormatsAreReadByContent)
{
    struct Case {
        QString name;
        QString path;
        QColor color;
    };
    // The files are written while this table is being filled, so they all exist before the first
    // one is loaded.
    const Case cases[] = {
        {"bmp", writeImage("a.bmp", "bmp", Qt::red), Qt::red},
        {"jpeg", writeImage("b.jpg", "jpeg", Qt::blue), Qt::blue},
        {"png", writeImage("c.png", "png", Qt::green), Qt::green},
        {"ico", writeImage("d.ico", "ico", Qt::yellow), Qt::yellow},
        {"gif", write("e.gif", GreenGif), Qt::green},
        {"png named .wmf", writeImage("f.wmf", "png", Qt::cyan), Qt::cyan},
        {"upper-case name", writeImage("PHOTO.JPG", "jpeg", Qt::magenta), Qt::magenta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const render::PictureLoad load = render::LoadPicture(c.path);
        // A failed load ends the test here, because there would be no image to take the centre
        // pixel from.
        ASSERT_TRUE(load.ok()) << load.reason.toStdString();
        EXPECT_TRUE(near(centre(load.image), c.color)) << centre(load.image).name().toStdString();
    }
}

TEST_F(PictureLoaderTest, MetafilesAreConvertedWithTheirFillColour)
{
    if (QStandardPaths::findExecutable("wmf2svg").isEmpty() || QStandardPaths::findExecutable("emf2svg-conv").isEmpty())
        GTEST_SKIP() << "SKIPPED: wmf2svg or emf2svg-conv is not installed";
    struct Case {
        QString name;
        QByteArray bytes;
        QColor color;
    };
    // The colours are Windows COLORREF values with red in the lowest byte, so 0x00FF0000 is blue
    // and 0x000000FF is red. The last case is an EMF named .jpg, which must reach the converter by
    // its content.
    const Case cases[] = {
        {"placeable.wmf", placeableWmf(0x00FF0000), Qt::blue},
        {"plain.wmf", plainWmf(0x000000FF), Qt::red},
        {"picture.emf", emf(0x0000FF00), Qt::green},
        {"emf-named.jpg", emf(0x0000FF00), Qt::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const render::PictureLoad load = render::LoadPicture(write(c.name, c.bytes));
        ASSERT_TRUE(load.ok()) << load.reason.toStdString();
        // A metafile has no pixel size of its own, so the loader chooses one; its longer side must
        // stay within 4096 pixels.
        EXPECT_LE(std::max(load.image.width(), load.image.height()), 4096);
        EXPECT_TRUE(near(centre(load.image), c.color)) << centre(load.image).name().toStdString();
    }
}

TEST_F(PictureLoaderTest, UnreadableFilesSayWhy)
{
    const QByteArray wmf = plainWmf(0x000000FF);
    struct Case {
        QString name;
        QByteArray bytes;
        QString reason;
    };
    // The reasons separate two stages. The text and the empty file are not recognised as any
    // picture, while the cut WMF and the damaged PNG are recognised and fail afterwards, in the
    // converter or in the reader.
    const Case cases[] = {
        {"truncated.wmf", wmf.left(30), "refused"},
        {"text.jpg", "Dear customer,\r\nthis is no picture.\r\n", "not a picture"},
        {"empty.bmp", QByteArray(), "not a picture"},
        {"damaged.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000"), "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const render::PictureLoad load = render::LoadPicture(write(c.name, c.bytes));
        EXPECT_FALSE(load.ok());
        EXPECT_TRUE(load.reason.contains(c.reason)) << load.reason.toStdString();
    }
    // This one fails before there is any content to look at, so it has a reason of its own.
    const render::PictureLoad missing = render::LoadPicture(dir.filePath("nowhere.png"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.reason.contains("cannot be opened"));
}

TEST_F(PictureLoaderTest, AMissingConverterIsNamed)
{
    // The path lies in the test's own folder, where nothing of that name is written, so the
    // outcome does not depend on what the machine has installed.
    render::metafileConverters().wmf = dir.filePath("no-such-converter");
    const render::PictureLoad load = render::LoadPicture(write("a.wmf", plainWmf(0xFF)));
    EXPECT_FALSE(load.ok());
    EXPECT_TRUE(load.reason.contains("not installed")) << load.reason.toStdString();
}

TEST_F(PictureLoaderTest, AConverterThatNeverEndsIsStoppedAtTheLimit)
{
    // With exec, the sleep takes the place of the shell, so stopping the started process stops the
    // sleep itself and leaves no child running.
    const QString script = write("hang.sh", "#!/bin/sh\nexec sleep 60\n");
    // A newly written file is not executable, and without this bit the converter would fail to
    // start instead of hanging.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    render::metafileConverters().emf = script;
    render::metafileConverters().timeoutMs = 700;
    QElapsedTimer t;
    t.start();
    const render::PictureLoad load = render::LoadPicture(write("a.emf", emf(0xFF)));
    EXPECT_FALSE(load.ok());
    EXPECT_TRUE(load.reason.contains("did not finish")) << load.reason.toStdString();
    // The bound lies well above the 700 ms limit, to allow for a slow machine, and far below the
    // 60 seconds of the script, so waiting for the script to end would fail.
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
