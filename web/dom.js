// The page's elements, made alike by every part of the page.

// An element of the tag, with the class and the text when they are given.
export function node(tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}
