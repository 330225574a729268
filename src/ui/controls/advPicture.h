#pragma once

#include "ui/look/Pictures.h"
#include "ui/look/cnvCanvas.h"

#include <QRect>
#include <QSize>

// A canvas that shows one picture: at its own size in the top left corner,
// scaled down to fit the control with its aspect ratio kept (FitImage), and
// centred where it is smaller than the control (CenterPicture). On screens
// with a backing scale factor of 1.5 or more the 162-pixel product picture is
// drawn from its 324-pixel twin, into the same rectangle. Setting any of the
// three properties repaints. The window cannot paint into it.
class advPicture : public cnvCanvas {
    Q_OBJECT
public:
    explicit advPicture(QWidget* parent = nullptr);

    PictureRef Image() const { return eoImage; }
    void Image(const PictureRef& picture);
    bool FitImage() const { return ebFitImage; }
    void FitImage(bool value);
    bool CenterPicture() const { return ebCenterPicture; }
    void CenterPicture(bool value);

    // Where a picture of that size is drawn in a control of that size (all
    // conversions truncate); an empty rectangle when nothing is drawn.
    static QRect DrawnRect(const QSize& picture, const QSize& control, bool fit, bool center);
    // The picture to draw on a high-resolution screen: the 324-pixel product
    // picture for the 162-pixel one (the shared objects, by identity), any
    // other picture unchanged.
    static PictureRef RetinaPicture(const PictureRef& picture);

    // What the last paint drew (tests): the picture object and its rectangle.
    PictureRef LastDrawnPicture() const { return eoLastDrawn; }
    QRect LastDrawnRect() const { return eoLastRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureRef eoImage;
    bool ebFitImage = false;
    bool ebCenterPicture = false;
    PictureRef eoLastDrawn;
    QRect eoLastRect;
};
