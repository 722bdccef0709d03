#pragma once

namespace corvada {

// Lets a screen reader meet a LinkLabel as what it is: a link (text, without the link look)
// named by its caption, with a press action that clicks it. The first LinkLabel made installs
// it; later calls do nothing.
void installLinkLabelAccessibility();

}  // namespace corvada
