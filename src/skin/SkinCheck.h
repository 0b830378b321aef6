#pragma once
// The ten checks that decide whether a skin folder is usable, in their fixed order. ReadSkin runs
// them before it decodes anything, then refuses a skin whose picture does not decode; a skin
// author's tool learns from the same result which check refused a skin and why.

#include "platform/Files.h"
#include "raster/ImageCheck.h"
#include "skin/SkinRecord.h"
#include "xml/XmlDocument.h"

#include <array>
#include <optional>
#include <string>

// Which check refused a skin, numbered in the order the checks run; NONE when all ten passed.
enum class SkinRefusal {
  NONE = 0,
  SETTINGS_FILE_DOES_NOT_OPEN = 1,
  SETTINGS_NOT_XML = 2,
  DIAL_FILENAME_MISSING = 3,
  DIAL_FILE_DOES_NOT_OPEN = 4,
  HOUR_FILENAME_MISSING = 5,
  HOUR_FILE_DOES_NOT_OPEN = 6,
  MINUTE_FILENAME_MISSING = 7,
  MINUTE_FILE_DOES_NOT_OPEN = 8,
  SECOND_FILENAME_MISSING = 9,
  SECOND_FILE_DOES_NOT_OPEN = 10,
  // Not one of the ten: an error (the XML engine refusing its set-up, memory running out) ended
  // the reading, so nothing of the skin can be used.
  READ_FAILED = 11,
  // Not one of the ten either: all ten passed, and then a part's picture decoded to none (a
  // foreign format, a damaged or empty file, a picture beyond a bound of the clock's, or one that
  // takes the skin's pictures beyond their budget together). A skin loads only with all four
  // pictures: a dial of no size would leave no window to see.
  DIAL_DOES_NOT_DECODE = 12,
  HOUR_DOES_NOT_DECODE = 13,
  MINUTE_DOES_NOT_DECODE = 14,
  SECOND_DOES_NOT_DECODE = 15,
};

// The refusal of the decoding, one to a part; and for the refusals of checks 3 to 10 (two to a
// part: its element missing, then its file not opening) and of the decoding: the part such a
// refusal concerns, whether its element is missing, and whether its picture did not decode.
SkinRefusal PictureDoesNotDecode(std::size_t part);
std::size_t RefusedPart(SkinRefusal refusal);
bool FileNameIsMissing(SkinRefusal refusal);
bool PictureIsUndecodable(SkinRefusal refusal);

// One image of a skin and the settings expressions that describe it.
struct SkinPart {
  const wchar_t* element;
  const wchar_t* fileNameExpression;
  const wchar_t* centerXExpression;
  const wchar_t* centerYExpression;
};

// In the record's part order: dial, hour, minute and second needle.
extern const std::array<SkinPart, SKIN_PART_COUNT> SKIN_PARTS;

struct SkinCheck {
  SkinRefusal refusal = SkinRefusal::NONE;
  std::wstring folderPath;
  std::wstring settingsPath;
  // For a refusal by checks 3 to 10 or the decoding: the expression looked up and, from check 4
  // on, the element's text and the path that did not open or decode (for check 1, `path` is the
  // settings path).
  std::wstring expression;
  std::wstring fileName;
  std::wstring path;
  // For a refusal by check 1, 4, 6, 8 or 10: why the file did not open, as the check found it.
  std::wstring whyNotOpen;
  // For a refusal by check 2: why the settings did not load.
  XmlLoadFault settingsFault = XmlLoadFault::NONE;
  // For any refusal, written by ReadSkin: why, looked at closer than the checks look
  // (RefusalDetail.h); empty when there is nothing more to say.
  std::wstring detail;

  // For a refusal by the decoding: what the look at the picture's bytes found. Its fault is NONE
  // where a decoder was given the bytes and made no picture of them, or nothing could be read.
  raster::PictureCost pictureCost;
  // For an OVER_BUDGET refusal: what the skin's pictures up to the refused one take together,
  // as raster::SKIN_PICTURES_BUDGET counts it.
  std::uint64_t picturesBytes = 0;
  // The file names and image paths of the parts checked so far; all four when the skin passed.
  std::array<std::wstring, SKIN_PART_COUNT> fileNames;
  std::array<std::wstring, SKIN_PART_COUNT> imagePaths;

  bool Passed() const { return refusal == SkinRefusal::NONE; }
};

// Each part's picture file as its check opened it, kept open for the decoder to read.
using SkinPictures = std::array<platform::OpenedFile, SKIN_PART_COUNT>;

// Runs the ten checks on the folder (path ending in a separator); ReadSkin's first step. The
// document is made only after the settings file opens; when the checks pass it holds the loaded
// settings and `pictures` the four files that passed. Never throws except what XmlDocument::Load
// or an allocation raises.
SkinCheck CheckSkinFolder(const std::wstring& folderPath, std::optional<XmlDocument>& document,
                          SkinPictures& pictures);

// "/skin/dial/filename" -> "dial/filename": the element path an author sees in the file.
std::wstring ElementLabel(const std::wstring& expression);

// Marks the check as refused because part `part`'s picture did not decode, for what `cost` says.
void RefuseUndecodedPicture(SkinCheck& check, std::size_t part,
                            const raster::PictureCost& cost = {});

// Why the skin was refused, in a few words an author recognises from the settings ("setting.xml
// does not open", "hourNeedle/filename \"h.png\": file does not open"); empty when it passed.
// RefusalText adds the closer look in brackets.
std::wstring RefusalReason(const SkinCheck& check);
