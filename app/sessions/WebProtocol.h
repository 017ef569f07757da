#pragma once
// The page's input messages (POST /input): one JSON object, turned into one desktop input.
//   {"kind":"move","x":tw,"y":tw}     {"kind":"down"|"up","button":"left"|"right","x":tw,"y":tw}
//   {"kind":"dblclick","x":tw,"y":tw} {"kind":"key","key":"Enter"}  {"kind":"type","text":"abc"}
//   {"kind":"answer","caption":"Yes"} {"kind":"edit","text":"..."}  {"kind":"pick","item":"..."}
//   {"kind":"dismiss"}                {"kind":"resize","w":tw,"h":tw}
//   {"kind":"highlight","item":N}     highlights the open menu's N-th item (1-based), which
//                                     the pointer is over
//   {"kind":"wheel","rows":N,"x":tw,"y":tw}  scrolls the list under the point N rows,
//                                            down when positive
//   {"kind":"close","title":"..."}   closes the open form of that title (its close box)
//   {"kind":"reopen","title":"..."}  reopens that form with its design file as it is now
//   {"kind":"open","module":"..."}   opens a form module (the start page)
//   {"kind":"place","title":"...","x":tw,"y":tw}  moves that form's window, its top left
//                                                 corner to the point (its title bar)
//   {"kind":"merge","answer":"keep"|"take","field":"..."}
//   {"kind":"merge","answer":"edit","field":"...","text":"..."}
//   {"kind":"merge","answer":"post"|"cancel"}     answers the open merge dialog
// Coordinates are screen twips. A press or release with coordinates, and every wheel, moves
// the pointer there first, in the same input. A down, up, dblclick or move over a field's
// text may add "at": the character boundary under the pointer, counted from 0 in code points;
// a left down there adds "shift":true when Shift is held, which extends the selection.
#include <stdexcept>
#include <string_view>

#include "host/desktop/Input.h"

namespace quen {

class WebInputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws WebInputError naming what is wrong with the message.
Input parseWebInput(std::string_view body);

}  // namespace quen
