// The route of an input event to a view: keys to the first responder, the
// mouse to the content view. The same for every backend.
#include "platform/platform.h"

namespace plat {

bool PlatWindow::makeFirstResponder(PlatView *view)
{
    if (view != nullptr && !view->acceptsFirstResponder())
        return false;
    m_firstResponder = view;
    return true;
}

void dispatchToView(PlatEvent *event)
{
    PlatWindow *window = event->window;
    PlatView *responder = window->firstResponder();
    PlatView *content = window->contentView();
    // The secondary button is the menu's; back, forward and the rest go nowhere.
    bool pressable = event->button == PlatButton::Primary || event->button == PlatButton::Middle;
    bool wheel = event->button == PlatButton::WheelUp || event->button == PlatButton::WheelDown ||
                 event->button == PlatButton::WheelLeft || event->button == PlatButton::WheelRight;
    switch (event->type) {
    case PlatEventType::KeyDown:
        if (responder != nullptr && !event->key.modifierOnly)
            responder->keyDown(event);
        break;
    case PlatEventType::KeyUp:
        if (responder != nullptr && !event->key.modifierOnly)
            responder->keyUp(event);
        break;
    case PlatEventType::MouseDown:
        if (content != nullptr && pressable)
            content->mouseDown(event);
        else if (content != nullptr && wheel)
            content->scrollWheel(event);  // a notch: its release tells nothing more
        break;
    case PlatEventType::MouseUp:
        if (content != nullptr && pressable)
            content->mouseUp(event);
        break;
    case PlatEventType::MouseDragged:
        if (content != nullptr && pressable)
            content->mouseDragged(event);
        break;
    case PlatEventType::MouseMoved:
        if (content != nullptr && window->acceptsMouseMovedEvents())
            content->mouseMoved(event);
        break;
    default:
        break;
    }
}

}  // namespace plat
