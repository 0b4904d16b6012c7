// SDL_image and SDL_ttf behind the engine's decoder and rasterizer interfaces. The decoder can
// decode files ahead on a few threads of its own (`prefetch`); SDL_image, libpng and libjpeg
// keep no state between images, and SDL's error text is kept per thread.
#include "platform/sdl/imageio.h"

#include "platform/imageinfo.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace plat::sdl {

namespace {

// Turns image files, image bytes and text into RGBA pixmaps, and writes a pixmap out as a PNG. A
// decode by path first looks for a result started by prefetch; without one it reads the file,
// checks the header, decodes, and converts the surface with fromSurface, which the text code uses
// too. Prefetched paths go through a queue to worker threads, and one mutex guards the queue, the
// results and the stop flag. Failures come back as an empty pixmap or false.
Pixmap fromSurface(SDL_Surface* s) {
  Pixmap out;
  if (!s) return out;
  // RGBA32 names the byte order in memory, whatever the machine's endianness, which is the order
  // Pixmap keeps.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) return out;
  out = Pixmap(conv->w, conv->h);
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    // Copied row by row because a surface's pitch may be wider than its width times 4.
    std::memcpy(out.at(0, y),
                static_cast<uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(conv->w) * 4);
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return out;
}

// Returns false so that a caller can report and leave in one statement.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The whole file, when it is a regular file of a size an image may have.
bool readImageFile(const std::string& path, std::string& out, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail(error, "it is not a regular file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(error, "cannot read it: " + ec.message());
  // Checked before reading, so an oversized file never gets into memory.
  if (size > ImageLimits::kMaxFileBytes) {
    return fail(error, "the file is " + std::to_string(size) + " bytes, more than an image may be");
  }
  std::ifstream in(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) return fail(error, "cannot read it");
  return true;
}

// Each path asked for ahead has one Ahead record, shared by the map, the queue and the worker on
// it. Decoding itself runs outside the lock, so files can be decoded in parallel.
class Decoder : public ImageDecoder {
 public:
  Decoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
  ~Decoder() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Set under the lock so that no worker misses it between its check and its wait. A worker in
      // the middle of a file finishes that one, then stops; the joins must end before the members
      // it uses are destroyed.
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  Pixmap decode(const std::string& path, std::string* error) override {
    // takeAhead removes the record, so its pixels can be moved out. A second decode of the same
    // path reads the file again.
    if (std::shared_ptr<Ahead> a = takeAhead(path)) {
      if (error) *error = std::move(a->error);
      return std::move(a->px);
    }
    return decodeNow(path, error);
  }

  void prefetch(const std::vector<std::string>& paths) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stopping_) return;
      for (const std::string& p : paths) {
        // A path still waiting to be asked for keeps its first decode; duplicates in the list are
        // dropped the same way.
        if (ahead_.count(p)) continue;
        auto a = std::make_shared<Ahead>();
        ahead_[p] = a;
        queue_.emplace_back(p, a);
      }
      // Threads are added only as the queue needs them: with a limit of 4, three queued files
      // start three threads, and a later batch of ten adds one more.
      const size_t want = std::min(queue_.size(), workerCount());
      while (workers_.size() < want) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_all();
  }

  Pixmap decodeData(const std::string& bytes, std::string* error) override {
    // The size is checked from the header before anything is decoded.
    if (bytes.size() > ImageLimits::kMaxFileBytes) {
      fail(error, "it is " + std::to_string(bytes.size()) + " bytes, more than an image may be");
      return {};
    }
    const auto header = readImageHeader(bytes);
    if (!header) {
      fail(error, "it is not a PNG or JPEG image");
      return {};
    }
    if (const std::string why = imageTooLarge(*header); !why.empty()) {
      fail(error, why);
      return {};
    }
    // The stream borrows the bytes without copying them, so they must outlive the load. The 1
    // passed below makes SDL_image close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s =
        rw ? IMG_LoadTyped_RW(rw, 1, header->format == "PNG" ? "PNG" : "JPG") : nullptr;
    if (!s) {
      fail(error, std::string("it cannot be decoded: ") + IMG_GetError());
      return {};
    }
    Pixmap p;
    // The size limit was checked against the header, so a surface of another size is refused.
    if (s->w != header->width || s->h != header->height) {
      fail(error, "it decodes to another size than its header gives");
    } else {
      p = fromSurface(s);
    }
    SDL_FreeSurface(s);
    return p;
  }

 private:
  // A decode started ahead of its asking; `done` once `px` and `error` are set.
  struct Ahead {
    // Written and read under mu_; waiters on done_ test it.
    bool done = false;
    Pixmap px;
    std::string error;
  };

  Pixmap decodeNow(const std::string& path, std::string* error) {
    std::string bytes;
    if (!readImageFile(path, bytes, error)) return {};
    return decodeData(bytes, error);
  }

  static size_t workerCount() {
    const unsigned n = std::thread::hardware_concurrency();
    // The count may be reported as 0, which gives one worker. Otherwise one core is left free, up
    // to four workers: 2 cores give 1, 8 give 4.
    return std::clamp<size_t>(n > 1 ? n - 1 : 1, 1, 4);
  }

  // The result decoded ahead for `path`, or null when none was asked for. One still queued is
  // decoded here and now rather than waited for.
  std::shared_ptr<Ahead> takeAhead(const std::string& path) {
    std::unique_lock<std::mutex> lock(mu_);
    const auto it = ahead_.find(path);
    if (it == ahead_.end()) return nullptr;
    // This reference keeps the record alive after it leaves the map; a worker decoding it holds
    // another.
    std::shared_ptr<Ahead> a = it->second;
    ahead_.erase(it);
    const auto queued =
        std::find_if(queue_.begin(), queue_.end(), [&a](const auto& q) { return q.second == a; });
    // Taking it off the queue under the lock means no worker can start it as well. The lock is
    // then released, so the others go on while this thread decodes.
    if (queued != queue_.end()) {
      queue_.erase(queued);
      lock.unlock();
      a->px = decodeNow(path, &a->error);
      return a;
    }
    done_.wait(lock, [&a] { return a->done; });
    return a;
  }

  void work() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      // The condition is tested before sleeping, so work queued before the thread got here is not
      // missed.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      auto [path, a] = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      std::string error;
      Pixmap px = decodeNow(path, &error);
      lock.lock();
      // Stored only after locking again, with done last, so a waiter sees the pixels and the error
      // complete.
      a->px = std::move(px);
      a->error = std::move(error);
      a->done = true;
      // All are woken because callers waiting for different files share this condition.
      done_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::map<std::string, std::shared_ptr<Ahead>> ahead_;  // by path, until asked for
  std::deque<std::pair<std::string, std::shared_ptr<Ahead>>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // started by the first prefetch
};

class Rasterizer : public TextRasterizer {
 public:
  Rasterizer() { ok_ = TTF_WasInit() > 0 || TTF_Init() == 0; }
  ~Rasterizer() override {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  }
  Pixmap rasterize(const std::string& fontPath, int pixelSize, const std::string& text, int align,
                   int wrapPixels) override {
    Pixmap empty;
    if (!ok_ || text.empty()) return empty;
    std::lock_guard<std::mutex> lock(mu_);
    TTF_Font* f = font(fontPath, pixelSize);
    if (!f) return empty;
    const SDL_Color white{255, 255, 255, 255};
    // Render each "\n" line (wrapped when asked) and stack them with the given alignment.
    std::vector<SDL_Surface*> lines;
    std::istringstream in(text);
    std::string paragraph;
    while (std::getline(in, paragraph)) {
      for (std::string& line : wrapPixels > 0 ? wrapped(f, paragraph, wrapPixels)
                                              : std::vector<std::string>{paragraph}) {
        if (line.empty()) line = " ";
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), white)) lines.push_back(s);
      }
    }
    int w = 0, h = 0;
    for (SDL_Surface* s : lines) {
      w = std::max(w, s->w);
      h += s->h;
    }
    if (w == 0 || h == 0) {
      for (SDL_Surface* s : lines) SDL_FreeSurface(s);
      return empty;
    }
    Pixmap out(w, h);
    int y = 0;
    for (SDL_Surface* s : lines) {
      Pixmap p = fromSurface(s);
      const int x0 = align < 0 ? 0 : align > 0 ? w - p.width : (w - p.width) / 2;
      for (int yy = 0; yy < p.height; ++yy) {
        std::memcpy(out.at(x0, y + yy), p.at(0, yy), static_cast<size_t>(p.width) * 4);
      }
      y += s->h;
      SDL_FreeSurface(s);
    }
    return out;
  }

  std::string fontProblem(const std::string& path) override {
    if (!ok_) return std::string("the font library cannot start: ") + TTF_GetError();
    std::lock_guard<std::mutex> lock(mu_);
    // Called for its side effect: a failed open leaves its reason in problems_. The size only has
    // to be one to open the font with.
    font(path, 16);
    const auto it = problems_.find(path);
    return it == problems_.end() ? "" : it->second;
  }

 private:
  // One paragraph in lines of at most `wrapPixels`, broken at blanks, greedily: every word is
  // measured once, so the work grows with the text's length and not with its square. A word
  // wider than a line stands on a line of its own (the text box cuts it).
  static std::vector<std::string> wrapped(TTF_Font* f, const std::string& text, int wrapPixels) {
    std::vector<std::string> out;
    int blank = 0;
    TTF_SizeUTF8(f, " ", &blank, nullptr);
    std::string line;
    int lineW = 0;
    for (size_t i = 0; i < text.size();) {
      size_t end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      const std::string word = text.substr(i, end - i);
      i = end + 1;
      if (word.empty()) continue;
      int w = 0;
      TTF_SizeUTF8(f, word.c_str(), &w, nullptr);
      if (!line.empty() && lineW + blank + w > wrapPixels) {
        out.push_back(std::move(line));
        line.clear();
        lineW = 0;
      }
      if (!line.empty()) {
        line += ' ';
        lineW += blank;
      }
      line += word;
      lineW += w;
    }
    if (!line.empty() || out.empty()) out.push_back(std::move(line));
    return out;
  }

  TTF_Font* font(const std::string& path, int size) {
    const std::string key = path + "#" + std::to_string(size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
      std::error_code ec;
      // Kept by path alone, without the size, because fontProblem asks about the file.
      problems_[path] =
          !std::filesystem::exists(path, ec)
              ? "there is no such file"
              : std::string("it is not a font that can be read (") + TTF_GetError() + ")";
    }
    fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
    return f;
  }
  bool ok_ = false;
  std::mutex mu_;
  std::map<std::string, TTF_Font*> fonts_;
  std::map<std::string, std::string> problems_;  // font file → why it cannot be used
};

}  // namespace

std::shared_ptr<ImageDecoder> makeImageDecoder() { return std::make_shared<Decoder>(); }
std::shared_ptr<TextRasterizer> makeTextRasterizer() { return std::make_shared<Rasterizer>(); }

namespace {

// An SDL stream that collects what is written into a string.
SDL_RWops* memoryWriter(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  // The stream only points at the string, which must outlive it.
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
  };
  // The position is the end of the string at all times, so seeks from there report its size and an
  // absolute seek is refused.
  rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
    if (whence != RW_SEEK_CUR && whence != RW_SEEK_END) return -1;
    return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
    static_cast<std::string*>(c->hidden.unknown.data1)
        ->append(static_cast<const char*>(p), size * n);
    // SDL expects the number of objects written, not bytes.
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

}  // namespace

bool savePng(const Pixmap& px, const std::string& path, std::string* error) {
  if (px.width <= 0 || px.height <= 0) {
    if (error) *error = "empty image";
    return false;
  }
  // The surface borrows px's pixels, so px must stay alive until it is freed. The const_cast is
  // there because SDL takes a plain pointer; saving only reads them.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.rgba.data()), px.width, px.height,
                                         32, px.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Encoded in memory first, then written with every error checked: a full disk (or
  // /dev/full) must not pass for a saved picture.
  std::string png;
  SDL_RWops* rw = memoryWriter(png);
  const int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
  SDL_FreeSurface(s);
  if (rc != 0 || png.empty()) {
    if (error) *error = rw ? IMG_GetError() : SDL_GetError();
    return false;
  }
  // Opened only once encoding has succeeded, so a failed encode leaves an existing file as it was.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < png.size()) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    // A signal interrupted the call before anything was written, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk; without this exit the
      // loop would never end.
      if (error) *error = std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd);
      return false;
    }
    // A write may take only part of the data; the next round goes on from there.
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only on close.
  if (::close(fd) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace plat::sdl
