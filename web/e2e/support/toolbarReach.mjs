// What of the formatting toolbar a user can reach at the window's width: the controls the strip
// shows whole, and the entries its "更多格式" menu offers (opened and closed again). A script
// for the page, run by Playwright and by WebDriver alike.
export const toolbarReachScript = `return (async () => {
  const strip = document.querySelector(".toolbar-strip");
  const bounds = strip.getBoundingClientRect();
  const controls = [...strip.querySelectorAll("[data-toolbar-item]")];
  const whole = controls.filter((control) => {
    const rect = control.getBoundingClientRect();
    return rect.left >= bounds.left - 0.5 && rect.right <= bounds.right + 0.5;
  });
  const more = document.querySelector(".toolbar-overflow-button");
  let offered = [];
  if (more) {
    more.click();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    offered = [...document.querySelectorAll(".toolbar-overflow-menu [role=menuitem]")].map((item) => item.textContent);
    more.click();
  }
  return { count: controls.length, whole: whole.map((control) => control.dataset.toolbarItem), offered };
})()`;

// Every control cut off has its entry in the menu; the heading select, when cut off, has one
// per paragraph style (five) in place of its one.
export function unreachableCount({ count, whole, offered }) {
  const cutOff = count - whole.length;
  const expected = cutOff + (whole.includes("heading") ? 0 : 4);
  return Math.abs(offered.length - expected);
}
