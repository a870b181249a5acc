import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot, startBootLoads } from "./views/AppRoot";
import "./styles/app.css";
import "./views/views.css";

startBootLoads();
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
