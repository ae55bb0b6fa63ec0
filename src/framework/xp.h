// XP: the library's global object, one per thread, made on first use (`XP.DefaultXPTheme(xpSilver)`).
//
// Its members are defined by the layer that owns what they do: the colour and drawing members here
// (framework/xp.cpp), the text, number, checksum, sorting and barcode members in the utility layer
// (util/xp_text.cpp). The class only names them, so declaring a member never makes a lower layer
// include a higher one. Members that the utility component performs go through CurrentMyFunctions(),
// so an application that installs its own component (or none) changes what they do, as it would with
// the outside component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <corvana/framework/variant.h>
#include <corvana/render/color.h>
#include <corvana/render/picture.h>

namespace corvana {

class MyFunctions;
class Surface;
class Window;

class XPGlobal {
 public:
  // --- Colour schemes ------------------------------------------------------------------------
  // The scheme new controls take; any value is stored as given, -1 included.
  XPTheme DefaultXPTheme() const;
  void DefaultXPTheme(XPTheme scheme);
  // The desktop's colour variant, -1 when the desktop does not say.
  XPTheme CurrentXPTheme() const;
  int16_t GetRvalue(int32_t lngColor) const;
  int16_t GetGvalue(int32_t lngColor) const;
  int16_t GetBvalue(int32_t lngColor) const;

  // --- Drawing (a Surface is the device context; a Window stands for a form or picture box) ---
  void MyTransBlt(Surface& DestDC, int DestX, int DestY, int DestW, int DestH, const Picture& SrcPic,
                  OLE_COLOR TransColor = 0, int32_t BrushColor = -1, bool MonoMask = false, bool isGreyscale = false,
                  bool XPBlend = false, bool UseMask = true, OLE_COLOR MaskColor = 0xFF00FF) const;
  // Colours may be system colours; they are translated before drawing.
  void DrawMyCaption(Surface& m_hDC, const std::string& sCaption, int X, int Y, int x1, int y1, OLE_COLOR iColor = 0,
                     uint32_t TextAlignment = 0) const;
  void DrawMySquare(Surface& m_hDC, int X, int Y, int x1, int y1, OLE_COLOR iColor = 0, int lWidth = 1,
                    bool bFill = false) const;
  void DrawMyLine(Surface& m_hDC, int X, int Y, int x1, int y1, OLE_COLOR iColor = 0, int IWidth = 1) const;
  void SetPixelXP(Surface& mHdc, int X, int Y, OLE_COLOR lColor) const;
  void DrawSeparatorLine(Surface& hDC, int X, int Y, int x1, int y1) const;
  // Draws one of the eight edge styles round the window's persistent image (cleared first).
  void DrawBorderStyleX(Window& pObject, int16_t Index) const;
  void DrawGradients(Surface& hDC, int X, int Y, int x1, int y1, OLE_COLOR Color1, OLE_COLOR Color2,
                     bool IsVertical = false) const;
  void DrawMyGradient(Surface& hDC, int X, int Y, int x1, int y1, int ColorScheme = xpBlue, bool IsVertical = false,
                      bool bWhiteFirst = true) const;
  void DrawGradient4Pic(Window& Pic, int ColorScheme = xpDefault) const;
  void GradientForm(Window& pForm, int ColorScheme = xpDefault) const;
  void PaintPicture(Surface& hdcDest, const Picture& Picsource, int xDest, int yDest, int Width, int Height,
                    int xSrc = 0, int ySrc = 0, OLE_COLOR clrMask = 0xFFFFFFFF) const;
  void PaintPictureX(Surface& hdcDest, const Picture& Picsource, int xDest, int yDest, int Width, int Height,
                     int xSrc = 0, int ySrc = 0, OLE_COLOR clrMask = 0xFFFFFFFF) const;
  // Fades run the loop while they step the opacity; no window means the active one.
  void FadeIn(Window* mhWnd = nullptr, int interval = 15) const;
  void FadeOut(Window* mhWnd = nullptr, int interval = 15) const;
  void StartFadeIn(Window* mhWnd = nullptr) const;
  // IntPercentage is how much shows through: 0 opaque, 100 invisible.
  void MakeTransparant(Window& hwnd, int IntPercentage) const;
  // True when the file was written.
  bool BMP2JPG(const Picture& Pic, const std::string& DestFile, OLE_COLOR MaskColor = 0xFF00FF,
               bool Transparancy = false) const;
  // A short pause that keeps the loop running (milliseconds).
  void WaitTimes(int units) const;
  class MyFunctions& MyFunctions() const;

  // --- SQL text and connection strings -----------------------------------------------------------
  std::string AdDelimiter(const std::string& StrSource) const;
  std::string Ado_ESC(const std::string& sData, bool AdDelimiter) const;
  std::string EscX(const std::string& dirtystring, bool AddDelimiter) const;
  // Empty or Null gives an empty text; anything that is not a date raises 13.
  std::string MySQLDate(const Variant& IsDate, bool AddDelimiter) const;
  std::string MSSQLConnString(const std::string& IpHost, const std::string& IpDatabaseName,
                              const std::string& IpUserName, const std::string& IpPassWord) const;
  std::string MySQLConnString(const std::string& IpHost, const std::string& IpDatabaseName,
                              const std::string& IpUserName, const std::string& IpPassWord, int16_t IpPort,
                              int32_t MyOption) const;
  std::string OracleConnString(const std::string& hostname, const std::string& UserID,
                               const std::string& Password) const;
  std::string MsAccessConnString(const std::string& IpFileName, const std::string& Password) const;
  std::string CsvConnString(const std::string& sFileName) const;

  // --- Numbers, checksums, sorting, barcodes (performed by the utility component) ---------------
  std::string AmountToWord(const Variant& sValue) const;
  std::string Terbilang(const Variant& Angka) const;
  std::string CRC32FromString(const std::string& sValue) const;
  void SortArray(std::vector<std::string>& TheArray, std::vector<int32_t>& TheIndex, int32_t LowerBound,
                 int32_t UpperBound) const;
  void GenerateBarcode39(Surface& DestPic, const std::string& StrCaption, int16_t X, int16_t Y, int16_t EndX,
                         int16_t BarHeight, int16_t LabelPosition = 5) const;
  std::string EscapeString(const std::string& s) const;
};

// `XP.Member(...)` as the host's code writes it. The object holds no state of its own (the default
// scheme and the component are per-thread state of the layers below), so one per thread costs nothing.
extern thread_local XPGlobal XP;

}  // namespace corvana
