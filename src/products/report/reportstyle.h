#pragma once
// The look both reports share, so that a site's reports read as one set.

namespace zenitrax {

inline constexpr const char *kReportStyle =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:24px auto;max-width:960px;color:#1d1d1d;"
    "background:#ffffff;line-height:1.4}"
    "h1{font-size:26px;margin:0 0 4px}h2{font-size:19px;margin:28px 0 8px;border-bottom:1px solid #cccccc}"
    ".verdict{font-size:17px;background:#eef4e8;border-left:5px solid #5a8f29;padding:10px 14px}"
    "table{border-collapse:collapse;margin:6px 0}th,td{border:1px solid #c8c8c8;padding:4px 10px;text-align:left;"
    "vertical-align:top}th{background:#f2f2f2}td.n{text-align:right}"
    "img.px{image-rendering:pixelated;image-rendering:crisp-edges;display:block;border:1px solid #999999}"
    "figure{margin:10px 0 18px}figcaption{font-size:14px;color:#444444;margin-top:4px}"
    ".charts{display:flex;flex-wrap:wrap;gap:24px;align-items:flex-start}"
    "footer{margin-top:32px;font-size:12px;color:#666666}";

} // namespace zenitrax
