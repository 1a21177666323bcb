#pragma once
// Image resampling with a separable Lanczos-3 filter, the filter the diagram scales icons and pictures
// with: sharper than bilinear or area averaging when enlarging, and when shrinking the filter is widened
// by the reduction so that it averages instead of skipping pixels. Pixel centres map onto each other
// (x + 0.5 in the target is (x + 0.5) × scale in the source); edge pixels repeat beyond the border.
#include <QImage>

namespace kolvera {

// The Lanczos kernel with a = 3: sinc(x) · sinc(x / 3) for |x| < 3, else 0.
double lanczos3(double x);

// `source` resampled to exactly w × h pixels (both at least 1) in premultiplied ARGB; null for a null
// source.
QImage lanczos_scaled(const QImage& source, int w, int h);

}  // namespace kolvera
