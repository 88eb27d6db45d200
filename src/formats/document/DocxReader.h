#pragma once
// The paragraphs of a Word document (.docx): the body's paragraphs in order, table cells
// included, with the numbers of automatic lists rendered from the numbering part and
// headings told by outline level or heading style (directly or through the styles it is
// based on). Text boxes, headers, footers, notes and deleted text are not read.
#include "base/Status.h"
#include "formats/container/ZipPackage.h"
#include "formats/document/DocumentParagraph.h"

namespace bramel {

// Fails when the package has no word/document.xml or a part is damaged.
Result<DocumentParagraphs> readDocx(const ZipPackage& package);
// The same paragraphs handed to `take` a batch at a time while the body is read, so
// they can be worked on before the rest is read. On a failure, some batches may have
// been handed on already.
Status readDocx(const ZipPackage& package, const ParagraphBatch& take);

}  // namespace bramel
