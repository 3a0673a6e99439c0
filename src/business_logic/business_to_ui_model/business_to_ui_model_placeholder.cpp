// Keeps the library non-empty until its first real source lands.
namespace kelvaro::placeholder {
int business_to_ui_modelLibrary() { return 0; }
}  // namespace kelvaro::placeholder
