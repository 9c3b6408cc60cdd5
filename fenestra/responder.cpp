// The route of an input event to a view: keys to the first responder, the
// mouse to the content view. The same for every backend.
#include "platform/platform.h"

namespace plat {

bool PlatWindow::makeFirstResponder(PlatView* view)
{
    if (view != nullptr && !view->acceptsFirstResponder())
        return false;
    m_firstResponder = view;
    return true;
}

void dispatchToView(PlatEvent* event)
{
    PlatWindow* window = event->window;
    PlatView* responder = window->firstResponder();
    PlatView* content = window->contentView();
    bool primary = event->button == PlatButton::Primary;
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
        if (content != nullptr && primary)
            content->mouseDown(event);
        break;
    case PlatEventType::MouseUp:
        if (content != nullptr && primary)
            content->mouseUp(event);
        break;
    case PlatEventType::MouseDragged:
        if (content != nullptr && primary)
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

} // namespace plat
