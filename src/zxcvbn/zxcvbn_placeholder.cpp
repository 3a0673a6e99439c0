// Keeps the library non-empty until its first real source lands.
namespace kelvaro::placeholder {
int zxcvbnLibrary() { return 0; }
}  // namespace kelvaro::placeholder
