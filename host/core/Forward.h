#pragma once
// Forward declarations of the run time's types.

namespace quen {

class Call;
class Desktop;
class Event;
class ActionEvent;
class Args;
class ErrorEvent;
class MouseEvent;
class MoveEvent;
class TimerEvent;
class Form;
class Library;
class LibraryInstance;
class Object;
class ObjectForm;
class ObjectHost;
class OpenForm;
class TCursor;
class UIObject;
class Value;

}  // namespace quen
