// Placeholder translation unit so the core library is never empty.
namespace plat {
const char* engineName() { return "meriwen-platform"; }
}  // namespace plat
