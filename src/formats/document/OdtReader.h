#pragma once
// The paragraphs of an OpenDocument text (.odt) from its content.xml: paragraphs and
// headings in order (text:h, or a paragraph whose style is a heading, with its level), list items numbered by their
// list style, table cells as paragraphs. Notes and annotations are not read.
#include "base/Status.h"
#include "formats/container/ZipPackage.h"
#include "formats/document/DocumentParagraph.h"

namespace bramel {

Result<DocumentParagraphs> readOdt(const ZipPackage& package);

}  // namespace bramel
