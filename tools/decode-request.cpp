/*
 * Turns tavi-decode's command line into a DecodeRequest and then checks it against the camera
 * types the loaded module serves. ParseDecodeArguments only reads values and checks each one's own
 * range. CheckDecodeRequest, run afterwards with the served types, refuses geometry the decoders
 * cannot serve. The two size helpers give the compressed and output frame sizes in 64 bits. Every
 * refusal here carries the tavi-decode name and exit status 2.
 */
#include "decode-request.h"

#include <cstdint>

#include "tavi-layout.h"
#include "tavi-opal-format.h"

namespace tools {
namespace {

constexpr int MaxDimension = 8192;
// Four times opal::SavedBlockSlots lines; CheckDecodeRequest refuses a taller Opal picture.
constexpr int OpalMaxLines = opal::SavedBlockSlots * 4;

Refusal Refuse(const std::string& message) { return tools::Refuse("tavi-decode", message); }

bool ParsePair(const std::string& text, char separator, tavi_coord& pair)
{
    return tools::ParsePair(text, separator, pair.x, pair.y);
}

const char* Usage = "usage: tavi-decode [options] INPUT OUTPUT | tavi-decode --print-rom jade|onyx";

}  // namespace

std::variant<DecodeRequest, Refusal> ParseDecodeArguments(const std::vector<std::string>& arguments)
{
    DecodeRequest request;
    bool hasType = false, hasImage = false, hasView = false, hasBandlength = false;
    // There are no switches, so every option takes the next argument as its value. A repeated
    // option is read again, so its last value wins.
    const auto split = SplitArguments("tavi-decode", arguments, {});
    if (const auto* refusal = std::get_if<Refusal>(&split))
        return *refusal;
    const auto& [options, files] = std::get<Arguments>(split);
    for (const auto& [option, value] : options) {
        bool read = true;
        if (option == "--type") {
            read = ParseInt(value, request.type);
            hasType = true;
        } else if (option == "--camera-param") {
            read = ParseInt(value, request.camera_param);
        } else if (option == "--mode-byte") {
            read = ParseInt(value, request.mode_byte) && request.mode_byte >= 0 && request.mode_byte <= 255;
        } else if (option == "--image") {
            read = ParsePair(value, 'x', request.image);
            hasImage = true;
        } else if (option == "--view") {
            read = ParsePair(value, 'x', request.view);
            hasView = true;
        } else if (option == "--offset") {
            read = ParsePair(value, ',', request.offset);
        } else if (option == "--flags") {
            read = ParseInt(value, request.flags) && request.flags >= 0;
        } else if (option == "--bandlength") {
            read = ParseInt(value, request.bandlength) && request.bandlength > 0;
            hasBandlength = true;
        } else if (option == "--frames") {
            std::int64_t frames = 0;
            read = ParseInt(value, frames) && frames >= 1;
            request.frames = frames;
        } else if (option == "--fill") {
            read = ParseInt(value, request.fill) && request.fill >= 0 && request.fill <= 255;
        } else if (option == "--png") {
            read = !value.empty();
            request.png = value;
        } else if (option == "--print-rom") {
            read = value == "jade" || value == "onyx";
            request.print_rom = value;
        } else {
            return Refuse("unknown option " + option + "; " + Usage);
        }
        if (!read)
            return Refuse("bad value \"" + value + "\" for " + option);
    }
    // A ROM print skips every other requirement: it needs no type, picture or band length, only
    // that no file names follow.
    if (request.print_rom)
        return files.empty() ? std::variant<DecodeRequest, Refusal>(request) : Refuse(Usage);
    if (files.size() != 2)
        return Refuse(Usage);
    if (!hasType || !hasImage || !hasBandlength)
        return Refuse("--type, --image and --bandlength are required");
    request.input = files[0];
    request.output = files[1];
    // Without --view the view is the picture itself, so any nonzero --offset later fails the fit
    // check.
    if (!hasView)
        request.view = request.image;
    return request;
}

Family FamilyNamed(const std::string& name)
{
    return name == "Opal" ? Family::Opal : name == "Jade" ? Family::Jade : name == "Onyx" ? Family::Onyx
                                                                                         : Family::Unknown;
}

std::string UnknownType(int type, const ServedTypes& served)
{
    std::string known;
    // The map is ordered, so types are listed in ascending order, and types registered as Unknown
    // are left out: {645 Opal, 700 Unknown, 900 Jade} lists "645 900".
    for (const auto& [servedType, family] : served)
        if (family != Family::Unknown)
            known += (known.empty() ? "" : " ") + std::to_string(servedType);
    return "unknown camera type " + std::to_string(type) + " (known: " + known + ")";
}

std::optional<Refusal> CheckDecodeRequest(const DecodeRequest& request, const ServedTypes& served)
{
    const tavi_coord& image = request.image;
    const tavi_coord& view = request.view;
    const tavi_coord& offset = request.offset;
    const auto found = served.find(request.type);
    const Family family = found == served.end() ? Family::Unknown : found->second;
    // A type missing from the map and a type mapped to Unknown are refused alike, before any
    // geometry is checked.
    if (family == Family::Unknown)
        return Refuse(UnknownType(request.type, served));
    if (image.x < 1 || image.y < 1 || image.x > MaxDimension || image.y > MaxDimension ||
        view.x < 1 || view.y < 1 || view.x > MaxDimension || view.y > MaxDimension)
        return Refuse("picture and view sizes must lie between 1 and " + std::to_string(MaxDimension));
    if (family == Family::Opal && image.y > OpalMaxLines)
        return Refuse("an Opal picture has at most " + std::to_string(OpalMaxLines) + " lines, not " +
                      std::to_string(image.y));
    // Sums in 64 bits: an offset near the integer limit must not wrap into the view.
    using Wide = std::int64_t;
    // The Opal band is measured against the view's width, not the picture's: a band of
    // opal::BandWidth samples starting at column offset.x must end within view.x.
    if (family == Family::Opal && (offset.x < 0 || Wide(offset.x) + opal::BandWidth > view.x))
        return Refuse("a view " + std::to_string(view.x) + " wide has no room for a " +
                      std::to_string(opal::BandWidth) + "-sample Opal band at column " +
                      std::to_string(offset.x));
    if (family != Family::Opal && image.x % 16 != 0)
        return Refuse("a Jade or Onyx picture width must be a positive multiple of 16, not " +
                      std::to_string(image.x));
    if (offset.x < 0 || offset.y < 0 || Wide(offset.x) + image.x > view.x || Wide(offset.y) + image.y > view.y)
        return Refuse("the picture does not fit inside the view at its offset");
    // Every band writes 4 lines. Below the view the planar layout's Y plane runs
    // into its U plane (and U into V), so the last band's lines must be the view's.
    const Wide bandLines = 4 * ((Wide(image.y) + 3) / 4);
    if (ChooseLayout(request.flags, family != Family::Opal) == TaviLayout::Planar && offset.y + bandLines > view.y)
        return Refuse("the planar layout writes whole bands of 4 lines: a picture of " + std::to_string(image.y) +
                      " lines at line " + std::to_string(offset.y) + " needs a view of at least " +
                      std::to_string(offset.y + bandLines) + " lines (--view)");
    // Checked last, once the picture is known to be at most 8192 lines. For example, 480 lines
    // make 120 bands, and a band length of 10,000,000 gives 1.2e9 bytes, over the 2^30 limit.
    if (CompressedFrameBytes(request) > MaxFrameBytes)
        return Refuse("a frame of " + std::to_string(CompressedFrameBytes(request)) + " bytes is more than " +
                      std::to_string(MaxFrameBytes));
    return std::nullopt;
}

std::int64_t CompressedFrameBytes(const DecodeRequest& request)
{
    // A partial band counts as whole. image.y is widened first, so that, within
    // CheckDecodeRequest's limits, up to 2048 bands times any int band length stays inside 64
    // bits.
    return (std::int64_t(request.image.y) + 3) / 4 * request.bandlength;
}

std::int64_t OutputFrameBytes(const DecodeRequest& request, Family family)
{
    const std::int64_t pixels = std::int64_t(request.view.x) * request.view.y;
    const bool bayer = ChooseLayout(request.flags, family != Family::Opal) == TaviLayout::Bayer;
    // Bayer output is one byte per view pixel, and any other layout takes 3/2 bytes per pixel: a
    // 640x480 view gives 307200 or 460800 bytes.
    return bayer ? pixels : pixels * 3 / 2;
}

}  // namespace tools
