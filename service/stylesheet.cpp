/*
 * Serves the service's single stylesheet as a constant CSS text built into the program, so each
 * request gets the same bytes with no file read. The sheet names its colours once as custom
 * properties on :root and most rules use them through var(), so a colour change is made in one
 * place and must keep the contrast the comment above it promises. Pages are one centred column at
 * most 44rem wide, with white cards, pill-shaped on and off state badges, notice bars, and buttons
 * and summary elements drawn alike. Keyboard focus gets a thick outline through :focus-visible.
 * Below 30rem wide, headings shrink, cards pad less and buttons span the full width.
 */
#include "service/stylesheet.h"

namespace corvada::service {
namespace {

// System fonts only; colours keep at least 4.5:1 contrast against their background.
constexpr const char* kCss = R"css(:root {
  --ink: #1c2230; --muted: #4a5366; --paper: #ffffff; --page: #eef1f5; --line: #d3d9e3;
  --accent: #1d4fa8; --accent-ink: #ffffff; --danger: #a32018;
  --good: #17603a; --good-bg: #e2f3e8; --warn: #7a4200; --warn-bg: #fcefd9;
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body {
  margin: 0; background: var(--page); color: var(--ink); line-height: 1.5;
  font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
}
.masthead { background: var(--ink); color: #ffffff; }
.masthead p { max-width: 44rem; margin: 0 auto; padding: .75rem 1rem; font-weight: 700;
  letter-spacing: .04em; }
main { max-width: 44rem; margin: 1.25rem auto; padding: 0 1rem; }
h1 { font-size: 1.6rem; line-height: 1.25; margin: 0 0 1rem; overflow-wrap: anywhere; }
h2 { font-size: 1.15rem; margin: 0 0 .5rem; }
.card { background: var(--paper); border: 1px solid var(--line); border-radius: .5rem;
  padding: 1rem 1.25rem; margin: 0 0 1rem; }
.card > :last-child { margin-bottom: 0; }
p { margin: 0 0 .75rem; }
.muted { color: var(--muted); }
a { color: var(--accent); }
code { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .92em;
  background: var(--page); padding: .1em .3em; border-radius: .25rem; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: .45rem 0; border-bottom: 1px solid var(--line); }
th { font-weight: 600; color: var(--muted); width: 45%; padding-right: 1rem; }
td { font-variant-numeric: tabular-nums; }
.state { display: inline-block; font-weight: 700; padding: .1rem .6rem; border-radius: 1rem; }
.state-on { color: var(--good); background: var(--good-bg); }
.state-off { color: var(--warn); background: var(--warn-bg); }
.notice { border-left: .35rem solid var(--accent); background: #e6edfa; padding: .75rem 1rem;
  margin: 0 0 1rem; border-radius: .25rem; font-weight: 600; }
.notice-warn { border-left-color: var(--warn); background: var(--warn-bg); }
button, summary.button {
  display: inline-block; font: inherit; font-weight: 600; min-height: 2.75rem;
  padding: .55rem 1.1rem; border-radius: .4rem; border: 2px solid var(--accent);
  background: var(--accent); color: var(--accent-ink); cursor: pointer;
}
button.danger { background: var(--danger); border-color: var(--danger); }
summary.button { background: var(--paper); color: var(--accent); list-style: none; }
summary.button::-webkit-details-marker { display: none; }
details[open] > summary.button { margin-bottom: .75rem; }
details.confirm[open] { border: 1px solid var(--line); border-radius: .4rem; padding: .75rem 1rem; }
table + p, form + p, details + p { margin-top: .75rem; }
button:focus-visible, summary:focus-visible, a:focus-visible {
  outline: 3px solid var(--ink); outline-offset: 2px;
}
form { margin: 0; }
ul { padding-left: 1.25rem; }
@media (max-width: 30rem) {
  h1 { font-size: 1.35rem; }
  .card { padding: .85rem 1rem; }
  button, summary.button { width: 100%; text-align: center; }
}
)css";

}  // namespace

Reply stylesheet() {
    // The content type set next replaces whatever Reply::text chose: with nosniff, browsers refuse
    // a stylesheet not labelled text/css.
    Reply r = Reply::text(kCss);
    r.contentType = "text/css; charset=utf-8";
    // Assignment replaces every header Reply::text may have set. Browsers may reuse the sheet for
    // 3600 seconds, one hour, so a change to kCss can take that long to reach an open client.
    r.headers = {{"Cache-Control", "max-age=3600"}, {"X-Content-Type-Options", "nosniff"}};
    return r;
}

}  // namespace corvada::service
