// Image list samples: three icons drawn in code, each state drawn by the list onto a button picture.
#include "samples_imagelist.h"

#include <algorithm>
#include <memory>
#include <string>

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/controls/list/my_image_list.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

namespace corvana {

namespace {

// Side in pixels of every icon drawn here.
constexpr int kSide = 16;
// The buttons leave pixels of this colour out of their pictures.
constexpr OLE_COLOR kMask = RGB(255, 0, 255);

// A grey outline, a white page inside it, and blue text lines on rows 4, 6, 8, 10 and 12.
PicturePtr Document() {
  PixelBuffer p(kSide, kSide, 0);
  Surface s(p);
  s.FillRect(Rect{3, 1, 13, 15}, RGB(90, 90, 90));
  s.FillRect(Rect{4, 2, 12, 14}, RGB(255, 255, 255));
  for (int y = 4; y < 13; y += 2) s.FillRect(Rect{5, y, 11, y + 1}, RGB(49, 106, 197));
  return std::make_shared<Picture>(PictureType::Icon, std::move(p));
}

// A tab over a body, with a lighter fill one pixel inside the body's edge.
PicturePtr Folder() {
  PixelBuffer p(kSide, kSide, 0);
  Surface s(p);
  s.FillRect(Rect{1, 3, 7, 5}, RGB(200, 150, 30));
  s.FillRect(Rect{1, 5, 15, 14}, RGB(200, 150, 30));
  s.FillRect(Rect{2, 6, 14, 13}, RGB(250, 210, 90));
  return std::make_shared<Picture>(PictureType::Icon, std::move(p));
}

PicturePtr Disc() {
  PixelBuffer p(kSide, kSide, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Doubling puts the centre between pixels 7 and 8. Example: x = 0 gives dx = -15 and x = 15
      // gives 15, so d <= 225 is a disc of radius 7.5. Pixel (7, 7) gives d = 2, which is 9 or
      // less, so it takes the white centre.
      const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
      if (d <= 225) p.At(x, y) = d <= 9 ? PixelFromRgb(255, 255, 255) : PixelFromRgb(40, 80, 170);
    }
  return std::make_shared<Picture>(PictureType::Icon, std::move(p));
}

// The image list's drawing of the state on the mask colour, as a bitmap a button can show.
PicturePtr StatePicture(const MyImageList& images, const char* key, bool selected, bool cut, bool disabled) {
  // The buffer is filled with the mask colour first, so every pixel the list does not draw is left
  // out by the button.
  PixelBuffer p(kSide + 1, kSide + 1, PixelFromColor(kMask));
  Surface s(p);
  images.DrawImage(key, s, 0, 0, selected, cut, disabled);
  return std::make_shared<Picture>(PictureType::Bitmap, std::move(p));
}

}  // namespace

void AddImageListSamples(Form& form, XPTheme scheme, Rect area) {
  constexpr int kGap = 8;
  // Four buttons, four gaps and the list control share the width, and each button is kept between
  // 40 and 120 wide. Example: 400 pixels left after the list control give (400 - 32) / 4 = 92.
  const int width = std::clamp((area.Width() - kImageListControlWidth - 4 * kGap) / 4, 40, 120);
  // After the buttons, where it shows in the designer.
  MyImageList& images = form.Add<MyImageList>(
      "imlSamples", Placement{.Left = PixelsToTwips(area.left + 4 * (width + kGap)), .Top = PixelsToTwips(area.top)});
  images.AddFromHandle(Document(), IMAGE_ICON, "document");
  images.AddFromHandle(Folder(), IMAGE_ICON, "folder");
  images.AddFromHandle(Disc(), IMAGE_ICON, "disc");

  struct Sample {
    const char* name;
    const char* caption;
    const char* key;
    bool selected, cut, disabled;
  };
  // Each button shows one drawing state; selected and cut are both drawn from the folder icon, so
  // only the state differs.
  const Sample samples[] = {{"cmdImageNormal", "Normal", "document", false, false, false},
                            {"cmdImageSelected", "Selected", "folder", true, false, false},
                            {"cmdImageCut", "Cut", "folder", false, true, false},
                            {"cmdImageDisabled", "Disabled", "disc", false, false, true}};
  int left = area.left;
  for (const Sample& sample : samples) {
    VelaXPButton& b = form.Add<VelaXPButton>(
        sample.name, Placement{.Left = PixelsToTwips(left), .Top = PixelsToTwips(area.top),
                               .Width = PixelsToTwips(width), .Height = PixelsToTwips(30)});
    b.Caption(sample.caption);
    b.GradientColor(false);
    // The state is drawn into a new bitmap once, from the list as it holds now.
    b.Picture(StatePicture(images, sample.key, sample.selected, sample.cut, sample.disabled));
    b.ColorScheme(scheme);
    left += width + kGap;
  }
}

}  // namespace corvana
