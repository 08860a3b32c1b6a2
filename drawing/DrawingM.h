// DrawingM: one include for every public header of the library.
#ifndef DRAWING_DRAWINGM_H
#define DRAWING_DRAWINGM_H

#endif  // DRAWING_DRAWINGM_H
