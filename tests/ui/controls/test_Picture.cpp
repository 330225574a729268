// The picture view: where and how large a picture is drawn, and the
// double-resolution twin of the product picture.
#include "support/TestSupport.h"
#include "ui/controls/advPicture.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Fitting scales down by the tighter side. 300x100 in 150x100 halves to 150x50, and centring puts
// it at y = (100-50)/2 = 25. In the 100x80 case the height limits it: 80 becomes 50, and the width
// becomes 100*50/80 = 62.5, cut to 62. A small picture is centred at (100-40)/2 = 30 and (50-20)/2
// = 15. A zero-sized control or an empty picture gives an empty rectangle.
TEST(Picture, DrawnRectangle) {
    struct Case {
        QSize picture, control;
        bool fit, center;
        QRect drawn;
    };
    const Case cases[] = {
        {{300, 100}, {150, 100}, true, false, {0, 0, 150, 50}},
        {{300, 100}, {150, 100}, true, true, {0, 25, 150, 50}},
        {{100, 300}, {100, 150}, true, false, {0, 0, 50, 150}},
        {{100, 80}, {200, 50}, true, false, {0, 0, 62, 50}},   // divisor 0.5, then the height step
        {{40, 20}, {100, 50}, true, false, {0, 0, 40, 20}},    // never enlarged
        {{40, 20}, {100, 50}, true, true, {30, 15, 40, 20}},
        {{300, 100}, {150, 100}, false, true, {0, 0, 300, 100}},  // no fitting: own size, clipped
        {{300, 100}, {0, 100}, true, true, {}},
        {{300, 100}, {150, 0}, true, true, {}},
        {{}, {150, 100}, true, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advPicture::DrawnRect(c.picture, c.control, c.fit, c.center), c.drawn)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.control.width() << "x"
            << c.control.height();
}

TEST(Picture, ProductPictureTwinAtHighResolution) {
    // A temporary folder becomes the resources folder, and the picture cache is cleared so the two
    // PNGs written below are the ones loaded.
    QTemporaryDir folder;
    const QString previous = modPictures::ResourcesDir();
    modPictures::SetResourcesDir(folder.path());
    modPictures::Internal::ForgetPicturesForTests();
    QImage normal(162, 48, QImage::Format_ARGB32);
    normal.fill(Qt::blue);
    ASSERT_TRUE(normal.save(folder.path() + "/picVLMPedavo_162.png"));
    QImage twice(324, 96, QImage::Format_ARGB32);
    twice.fill(Qt::green);
    ASSERT_TRUE(twice.save(folder.path() + "/picVLMPedavo_324.png"));

    const PictureRef product = modPictures::Resource("picVLMPedavo_162");
    const PictureRef twin = modPictures::Resource("picVLMPedavo_324");
    ASSERT_TRUE(product && twin);
    // The twin has the same name with _324 in place of _162, and it is twice the size in each
    // direction.
    EXPECT_EQ(advPicture::RetinaPicture(product), twin);
    // Identity counts, not the pixels: a copy of the product picture stays itself.
    const auto copy = std::make_shared<const Picture>(*product);
    EXPECT_EQ(advPicture::RetinaPicture(copy), copy);
    // Null maps to null, so callers need no check before asking for a twin.
    EXPECT_EQ(advPicture::RetinaPicture(nullptr), nullptr);

    advPicture view;
    view.resize(162, 48);
    view.Image(product);
    struct Case {
        qreal scale;
        PictureRef drawn;
    };
    // The twin is drawn at scale 2, and the normal picture at 1.49 and 1. The drawn rectangle
    // stays in logical pixels, 162x48, and the centre pixel's colour shows which image was
    // painted.
    for (const Case& c : {Case{2, twin}, Case{1.49, product}, Case{1, product}}) {
        const QImage shot = TestSupport::Render(view, c.scale);
        EXPECT_EQ(view.LastDrawnPicture(), c.drawn) << c.scale;
        EXPECT_EQ(view.LastDrawnRect(), QRect(0, 0, 162, 48));
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), c.drawn == twin ? QColor(Qt::green)
                                                                                        : QColor(Qt::blue));
    }
    view.Image(copy);
    TestSupport::Render(view, 2);
    EXPECT_EQ(view.LastDrawnPicture(), copy);

    // The cache is cleared and the old folder restored, so later tests load their own pictures.
    modPictures::Internal::ForgetPicturesForTests();
    modPictures::SetResourcesDir(previous);
}

TEST(Picture, SettingAPropertyRepaints) {
    advPicture view;
    const qint64 before = view.InvalidateCount();
    view.Image(std::make_shared<const Picture>(10, 10, QImage::Format_ARGB32));
    view.FitImage(true);
    view.CenterPicture(true);
    // Each of the three setters invalidates once.
    EXPECT_EQ(view.InvalidateCount(), before + 3);
    EXPECT_TRUE(view.FitImage());
    EXPECT_TRUE(view.CenterPicture());
    view.Image(nullptr);
    // With no image nothing is drawn, and LastDrawnPicture goes back to null.
    TestSupport::Render(view);
    EXPECT_EQ(view.LastDrawnPicture(), nullptr);
}
