/*
 * Keeps two separate lists: the constructor fills one from the cache file for Find to search, and
 * Keep gathers the other for Save to write. A program that was read but never passed to Keep
 * therefore drops out of the file at the next write. Save belongs after the last build, or later
 * programs are missing from it.
 */
#include "render/program_binaries.hpp"

#include <epoxy/gl.h>

#include <algorithm>

namespace render {
namespace {

// The layout of the payload: a count, then per program its source hash, the driver's binary
// format, the size and the bytes.
constexpr std::uint32_t kLayout = 1;
// No program's binary is near this; a larger count or size is damage.
constexpr std::uint32_t kMostPrograms = 1024;
constexpr std::uint32_t kMostBytes = 64u << 20;

void AddString(BakeKey& key, GLenum which) {
    const auto* text = reinterpret_cast<const char*>(glGetString(which));
    key.Add(std::string(text ? text : ""));
}

}  // namespace

std::uint64_t ProgramBinaries::DriverKey() {
    BakeKey key;
    // The layout number is part of the key, so raising it when the payload changes keeps a file of
    // the old layout from being read as the new one.
    key.AddValue(kLayout);
    for (GLenum which : {GLenum(GL_VENDOR), GLenum(GL_RENDERER), GLenum(GL_VERSION),
                         GLenum(GL_SHADING_LANGUAGE_VERSION)})
        AddString(key, which);
    return key.value();
}

bool ProgramBinaries::Offered() {
#ifdef __EMSCRIPTEN__
    return false;  // WebGL 2 has no program binaries
#else
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
#endif
}

ProgramBinaries::ProgramBinaries(const BakeCache* cache) {
    // Leaving cache_ null here is what makes active() false and Save do nothing.
    if (!cache || !Offered()) return;
    cache_ = cache;
    key_ = DriverKey();
    std::vector<std::uint8_t> payload;
    if (!cache_->Read(FileName(), key_, payload)) return;
    BakeReader in(payload);
    std::uint32_t count = 0;
    if (!in.Get(count) || count > kMostPrograms) return;
    // Read into a local list and moved to kept_ only once the whole payload has proved sound, so a
    // damaged file leaves no partial set. Each size is checked before the resize, so damage cannot
    // ask for a huge allocation.
    std::vector<Entry> entries(count);
    for (Entry& e : entries) {
        std::uint32_t size = 0;
        if (!in.Get(e.source) || !in.Get(e.format) || !in.Get(size) || size > kMostBytes) return;
        e.bytes.resize(size);
        if (!in.GetBytes(e.bytes.data(), size)) return;
    }
    if (!in.atEnd()) return;
    kept_ = std::move(entries);
}

bool ProgramBinaries::Find(std::uint64_t source, std::uint32_t& format,
                           std::vector<std::uint8_t>& bytes) const {
    auto it = std::find_if(kept_.begin(), kept_.end(),
                           [&](const Entry& e) { return e.source == source; });
    // An entry may have no bytes, when the driver gave none; it counts as not found, and the
    // outputs stay untouched.
    if (it == kept_.end() || it->bytes.empty()) return false;
    format = it->format;
    bytes = it->bytes;
    return true;
}

void ProgramBinaries::Keep(std::uint64_t source, std::uint32_t format,
                           std::vector<std::uint8_t> bytes) {
    auto it = std::find_if(built_.begin(), built_.end(),
                           [&](const Entry& e) { return e.source == source; });
    if (it == built_.end()) it = built_.insert(built_.end(), Entry{source, 0, {}});
    it->format = format;
    it->bytes = std::move(bytes);
}

bool ProgramBinaries::Save() const {
    // With nothing linked afresh there is no new binary to store, so the file stays as it is.
    if (!cache_ || counts_.linked == 0) return false;
    BakeWriter out;
    // The order and types written here must match the constructor's reads exactly.
    out.Put(std::uint32_t(built_.size()));
    for (const Entry& e : built_) {
        out.Put(e.source);
        out.Put(e.format);
        out.Put(std::uint32_t(e.bytes.size()));
        out.PutBytes(e.bytes.data(), e.bytes.size());
    }
    return cache_->Write(FileName(), key_, out.bytes);
}

}  // namespace render
