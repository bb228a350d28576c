#pragma once
// The desktop's style, with the edges of text fields, check boxes and radio buttons drawn where
// the style's own would barely show on the window's ground (the Fusion style in a dark look):
// then they get an edge that stands out at 3:1, as the edges of controls should.
namespace platform {

// Wraps the application's style when it is one that needs it; once.
void install_readable_style();

} // namespace platform
